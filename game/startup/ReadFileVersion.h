#pragma once
// Reads a module file's version record: the four-part file version and the
// FileDescription, Comments and SpecialBuild texts (US English, Unicode).

#include <cstddef>
#include <cstdint>

// 1 when the record was found (outputs filled), else 0 with the versions 0
// and the texts empty. Any output may be null; texts are cut to size - 1.
int ReadFileVersion(const char* path, int* major, int* minor, int* build, int* revision, char* description,
                    size_t descriptionSize, char* comments, size_t commentsSize, char* specialBuild,
                    size_t specialBuildSize);
