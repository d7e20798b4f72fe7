# Flags every target of the project links through the INTERFACE target qv_defaults.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC ON)

add_library(qv_defaults INTERFACE)
target_compile_features(qv_defaults INTERFACE cxx_std_17)
target_include_directories(qv_defaults INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qv_defaults INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual -Wformat=2)
if(QV_WERROR)
    target_compile_options(qv_defaults INTERFACE -Werror)
endif()
target_compile_definitions(qv_defaults INTERFACE
    QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_BEFORE=0x050F00)
# Windows code uses the UTF-16 ("W") calls and the Windows 10 API.
set(QV_WIN32_DEFINES UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
if(WIN32)
    target_compile_definitions(qv_defaults INTERFACE ${QV_WIN32_DEFINES})
endif()
if(QV_SANITIZE)
    string(REPLACE ";" "," _qv_san "${QV_SANITIZE}")
    target_compile_options(qv_defaults INTERFACE -fsanitize=${_qv_san} -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(qv_defaults INTERFACE -fsanitize=${_qv_san})
    target_compile_definitions(qv_defaults INTERFACE _GLIBCXX_ASSERTIONS)
endif()
