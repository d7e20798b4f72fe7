# Test helpers: every test is headless by construction and bounded in time.
#   qv_add_qt_test(NAME src... LIBS libs... [LABELS l...] [TIMEOUT s] [X11])
#   qv_add_gtest(NAME src... LIBS libs... [LABELS l...] [TIMEOUT s] [X11])
# X11 tests get the label x11 and run under their own Xvfb (see scripts/test.sh).

function(_qv_test_props name timeout x11 labels)
    if(NOT timeout)
        set(timeout 120)
    endif()
    if(x11)
        # One X display is shared by all X11 tests: they take turns, so that no window of one
        # test steals the keyboard focus another test types into.
        list(APPEND labels x11)
        set(env "QV_NEEDS_X11=1")
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11_display)
    else()
        set(env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}")
    if(labels)
        set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
endfunction()

function(qv_add_qt_test name)
    cmake_parse_arguments(T "X11" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE qv_defaults Qt5::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    _qv_test_props(${name} "${T_TIMEOUT}" "${T_X11}" "${T_LABELS}")
endfunction()

function(qv_add_gtest name)
    cmake_parse_arguments(T "X11" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE qv_defaults GTest::gtest GTest::gtest_main ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    _qv_test_props(${name} "${T_TIMEOUT}" "${T_X11}" "${T_LABELS}")
endfunction()

find_package(GTest REQUIRED)
