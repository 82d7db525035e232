# The room `make run` plays in (sourced, not run): a person's pace, with
# robot players; the README's "Running the system" gives its times.
export ZEV_ROOM_PACE=${ZEV_ROOM_PACE:-person}
export ZEV_ROOM_ROBOTS=${ZEV_ROOM_ROBOTS:-3-6}
