# zev_use_game_testbed(TARGET): a test or benchmark that runs Zantor.so
# against the whole game testbed (tests/game/client/GameTestbed.h: nginx, two
# linked InspIRCd servers, the room bots) gets the rig's sources, where it
# finds them, and everything the rig starts built before it.
function(zev_use_game_testbed target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/game/client/GameTestbed.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/game/net/IrcServerFixture.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/game/client
                             ${PROJECT_SOURCE_DIR}/tests/game/net)
  target_compile_definitions(${target} PRIVATE ZEV_ROOM_BOT="$<TARGET_FILE:zev_room_bot>"
                             ZEV_CONTENT_WWW="${ZEV_CONTENT_OUT}/www")
  add_dependencies(${target} Zantor zev_room_bot testbed_content)
  # The game data is made by a folder configured later: depend on it at the end.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL zev_game_testbed_needs_data [[${target}]])")
endfunction()

function(zev_game_testbed_needs_data target)
  if(TARGET game_data)
    add_dependencies(${target} game_data)
  endif()
endfunction()
