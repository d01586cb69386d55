# telvo_add_test(<name> SOURCES <files...> LIBS <targets...> [E2E] [LAUNCHER <command...>])
# Builds a QtTest executable and registers it with CTest. Suites run on the offscreen
# platform unless marked E2E, in which case they need the X display of the test command.
# A LAUNCHER command runs the suite (given as its last argument), such as dbus-run-session --.
function(telvo_add_test name)
    cmake_parse_arguments(T "E2E" "" "SOURCES;LIBS;LAUNCHER" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    add_test(NAME ${name} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${name}>)
    if(T_E2E)
        set_tests_properties(${name} PROPERTIES LABELS e2e RUN_SERIAL ON)
    else()
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()
