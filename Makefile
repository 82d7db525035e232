# The three commands of the project. Each one installs what is missing,
# configures and builds what it needs, then does its job.
JOBS ?= $(shell nproc)

.PHONY: all deps test run bench fuzz clean

all: test

deps:
	@scripts/install-deps

test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	scripts/fuzz-smoke
	ctest --preset test -j $(JOBS)

run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	scripts/run build/release

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	scripts/bench build/release

fuzz: deps
	scripts/fuzz-smoke --long

clean:
	rm -rf build
