# Hosts of the launch profile. Each is scheme://host[:port] without a trailing slash; the paths and
# queries are fixed in common/LaunchProfile.h.in.
set(ZORVEK_GAME_HOST "https://game.zorvek.example" CACHE STRING "Game web host (launcher page, website)")
set(ZORVEK_PAY_HOST "https://pay.zorvek.example" CACHE STRING "Portal payment host")
set(ZORVEK_PORTAL_HOST "https://www.zorvek.example" CACHE STRING "Portal web host (service, promotion, gift)")
set(ZORVEK_BBS_HOST "https://bbs.zorvek.example" CACHE STRING "Forum host")
set(ZORVEK_CHAT_HOST "https://chat.zorvek.example" CACHE STRING "Messaging service host")
set(ZORVEK_GROUP_KEY "3f6c2a9d8e71b40c5a1e9f2d7b6c03a8e4d5f1b2c9a0867e3d4c5b6a7f8e9d01" CACHE STRING
    "Group key of the group chat address: 64 lowercase hex digits")

foreach(var ZORVEK_GAME_HOST ZORVEK_PAY_HOST ZORVEK_PORTAL_HOST ZORVEK_BBS_HOST ZORVEK_CHAT_HOST)
    if(NOT "${${var}}" MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?$")
        message(FATAL_ERROR "${var} must be scheme://host[:port] without a trailing slash, got '${${var}}'")
    endif()
endforeach()
if(NOT "${ZORVEK_GROUP_KEY}" MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "ZORVEK_GROUP_KEY must be 64 lowercase hex digits")
endif()
string(LENGTH "${ZORVEK_GROUP_KEY}" _zorvek_key_len)
if(NOT _zorvek_key_len EQUAL 64)
    message(FATAL_ERROR "ZORVEK_GROUP_KEY must be 64 lowercase hex digits, got ${_zorvek_key_len}")
endif()
