# Test helpers: every test is headless by construction and bounded in time.
#   qv_add_qt_test(NAME src... LIBS libs... [LABELS l...] [TIMEOUT s] [X11] [LINUX_ONLY]
#       [WINDOWS_PLATFORM] [SKIP_UNDER_WINE function...])
#   qv_add_gtest(NAME src... LIBS libs... [LABELS l...] [TIMEOUT s] [X11] [LINUX_ONLY]
#       [SKIP_UNDER_WINE suite.case-pattern...])
# X11 tests get the label x11 and run under their own Xvfb (see scripts/test.sh).
# In the Windows cross build every test runs under wine (label wine, see
# tests/support/run_under_wine.sh); X11 and LINUX_ONLY tests check what exists only on Linux
# and are not built there; SKIP_UNDER_WINE names the cases of a test that check Linux's own
# behaviour or that wine cannot run (each use says which), left out there. Widget tests use the
# offscreen platform, WINDOWS_PLATFORM ones the Windows plug-in on wine's display there, one at
# a time (and offscreen on Linux).

if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(QV_WINE_TESTS ON)
    set(QV_WINE_RUNNER ${PROJECT_SOURCE_DIR}/tests/support/run_under_wine.sh)
    set(QV_WINE_TEMPLATE ${PROJECT_BINARY_DIR}/wine-template)
    # Every test program starts through the runner, with the prefix's DLLs and plug-ins.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_WINE_RUNNER} --template ${QV_WINE_TEMPLATE}
        --dlls ${QV_WIN_DLL_DIR} --plugins ${QV_WIN_PLUGIN_DIR})
    # One wine prefix is made per ctest run; each test runs in a copy of it.
    add_test(NAME wine_prefix_setup COMMAND ${QV_WINE_RUNNER} --make-template ${QV_WINE_TEMPLATE})
    add_test(NAME wine_prefix_cleanup COMMAND ${QV_WINE_RUNNER} --remove-template ${QV_WINE_TEMPLATE})
    set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP qv_wine_prefix TIMEOUT 240
        LABELS wine)
    set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP qv_wine_prefix TIMEOUT 60
        LABELS wine)
endif()

# A path of this machine as the Windows programs under wine see it.
function(qv_windows_path out path)
    get_filename_component(abs ${path} ABSOLUTE)
    set(${out} "Z:${abs}" PARENT_SCOPE)
endfunction()

# Marks a test of the Windows build: it runs under wine, bounded by the runner a minute before
# ctest's own bound, so that the runner always gets to stop wine and delete the prefix.
function(qv_wine_test name timeout)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED qv_wine_prefix)
    math(EXPR outer "${timeout} + 60")
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QV_WINE_TIMEOUT=${timeout}")
    get_property(labels TEST ${name} PROPERTY LABELS)
    if(NOT "wine" IN_LIST labels)
        set_property(TEST ${name} APPEND PROPERTY LABELS wine)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${outer})
endfunction()

# _qv_test_props(name timeout x11 labels [windows_platform])
function(_qv_test_props name timeout x11 labels)
    set(windows_platform OFF)
    if(ARGC GREATER 4)
        set(windows_platform "${ARGV4}")
    endif()
    if(NOT timeout)
        set(timeout 120)
    endif()
    if(windows_platform AND QV_WINE_TESTS)
        # The windows of these tests are real windows on the one X display under wine: they
        # take turns with each other and with every test that moves its pointer.
        set(env "QT_QPA_PLATFORM=windows")
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11_display)
    elseif(x11)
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
    if(QV_WINE_TESTS)
        qv_wine_test(${name} ${timeout})
    endif()
endfunction()

# True (in the variable named out) when a test so flagged is built in this build.
function(_qv_test_wanted out x11 linux_only)
    if(QV_WINE_TESTS AND (x11 OR linux_only))
        set(${out} FALSE PARENT_SCOPE)
    else()
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

function(qv_add_qt_test name)
    cmake_parse_arguments(T "X11;LINUX_ONLY;WINDOWS_PLATFORM" "TIMEOUT"
        "SOURCES;LIBS;LABELS;SKIP_UNDER_WINE" ${ARGN})
    _qv_test_wanted(wanted "${T_X11}" "${T_LINUX_ONLY}")
    if(NOT wanted)
        return()
    endif()
    add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE qv_defaults Qt5::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    _qv_test_props(${name} "${T_TIMEOUT}" "${T_X11}" "${T_LABELS}" "${T_WINDOWS_PLATFORM}")
    if(QV_WINE_TESTS AND T_SKIP_UNDER_WINE)
        # The runner runs every other test function.
        list(JOIN T_SKIP_UNDER_WINE " " functions)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "QV_WINE_SKIP_FUNCTIONS=${functions}")
    endif()
endfunction()

function(qv_add_gtest name)
    cmake_parse_arguments(T "X11;LINUX_ONLY" "TIMEOUT" "SOURCES;LIBS;LABELS;SKIP_UNDER_WINE"
        ${ARGN})
    _qv_test_wanted(wanted "${T_X11}" "${T_LINUX_ONLY}")
    if(NOT wanted)
        return()
    endif()
    add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE qv_defaults GTest::gtest GTest::gtest_main ${T_LIBS})
    set(args)
    if(QV_WINE_TESTS AND T_SKIP_UNDER_WINE)
        list(JOIN T_SKIP_UNDER_WINE ":" cases)
        set(args "--gtest_filter=-${cases}")
    endif()
    add_test(NAME ${name} COMMAND ${name} ${args})
    _qv_test_props(${name} "${T_TIMEOUT}" "${T_X11}" "${T_LABELS}")
endfunction()

find_package(GTest QUIET)
if(NOT GTest_FOUND AND QV_WINE_TESTS)
    # Debian ships googletest's sources; the Windows build compiles them with its own compiler.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
elseif(NOT GTest_FOUND)
    find_package(GTest REQUIRED)
endif()
