# libFuzzer targets, built only with -DQV_FUZZ=ON and clang. Every fuzz folder uses the two
# helpers below instead of setting sanitizer flags itself, so that several folders can
# instrument the same library without clashing:
#   qv_add_fuzzer(<name>_fuzzer SOURCES <file>... LIBS <target>...)
# builds the executable with -fsanitize=fuzzer and instruments every library of this project
# in LIBS with qv_fuzz_instrument(). The name must end in "_fuzzer": scripts/fuzz.sh builds and
# runs every such target, with the seeds of seeds/<name>/, the dictionary <name>.dict and the
# extra libFuzzer flags of <name>.options beside the fuzzer's sources when they exist. A support
# library of a fuzzer goes in LIBS too, so that it is instrumented.
if(NOT QV_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

# Adds coverage feedback to the libraries; each is instrumented once, whoever asks first. The
# link option travels to everything that links the library, so that a program other than a
# fuzzer still finds the coverage callbacks. The work waits for the end of the configuration,
# so a fuzzer may name a library whose folder comes later.
function(qv_fuzz_instrument)
    foreach(lib IN LISTS ARGN)
        # A deferred call reads its arguments when it runs, so the name is put in now.
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] \
            CALL qv_fuzz_instrument_now [[${lib}]])")
    endforeach()
endfunction()

function(qv_fuzz_instrument_now lib)
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(type ${lib} TYPE)
    get_target_property(done ${lib} QV_FUZZ_INSTRUMENTED)
    if(imported OR done OR NOT type MATCHES "STATIC_LIBRARY|OBJECT_LIBRARY")
        return()
    endif()
    set_target_properties(${lib} PROPERTIES QV_FUZZ_INSTRUMENTED ON)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${lib} INTERFACE -fsanitize=fuzzer-no-link)
endfunction()

function(qv_add_fuzzer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
    if(NOT name MATCHES "_fuzzer$")
        message(FATAL_ERROR "fuzz target ${name}: the name must end in _fuzzer")
    endif()
    add_executable(${name} ${arg_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE qv_defaults ${arg_LIBS})
    qv_fuzz_instrument(${arg_LIBS})
endfunction()
