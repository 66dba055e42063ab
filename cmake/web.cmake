# The browser build: the game compiled to WebAssembly against the libraries of the machine's web cache,
# linked into build-web/linked/, and the page made from it in build-web/web/ (scripts/web-pack.sh).
include(ExternalProject)

set(KNIFECASE_WEB_DIR ${CMAKE_BINARY_DIR}/web)
# The page's file system: the pictures and sounds here, the fonts in /fonts.
set(KNIFECASE_ASSETS_DIR /assets)
set(KNIFECASE_PLATFORM_EXCLUDE "/platform/http.cpp")

# SDL2 and its companions, built once per machine by the script (quick when they are there).
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-libs.sh
    OUTPUT_VARIABLE web_libs_output RESULT_VARIABLE web_libs_result)
if(NOT web_libs_result EQUAL 0)
    message(FATAL_ERROR "The browser libraries did not build (scripts/web-libs.sh)")
endif()
string(STRIP "${web_libs_output}" web_libs_output)
string(REGEX REPLACE ".*\n" "" KNIFECASE_WEB_LIBS "${web_libs_output}")
message(STATUS "Browser libraries: ${KNIFECASE_WEB_LIBS}")

# Header-only packages of the host (nlohmann/json, CLI11), seen through a folder holding only them,
# so that no other host header is reachable from the browser build.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(package IN ITEMS nlohmann CLI)
    if(NOT EXISTS /usr/include/${package})
        message(FATAL_ERROR "/usr/include/${package} is missing: install nlohmann-json3-dev and libcli11-dev")
    endif()
    file(CREATE_LINK /usr/include/${package} ${host_headers}/${package} SYMBOLIC)
endforeach()

add_library(knifecase_web_base INTERFACE)
target_include_directories(knifecase_web_base SYSTEM INTERFACE
    ${CMAKE_SOURCE_DIR}/platform/web/compat ${host_headers})
# Symmetric transfer between routines needs tail calls; the game's errors are C++ exceptions, thrown
# and caught by WebAssembly itself (Emscripten's emulation sends every call that may throw through
# JavaScript, which made the page's frames and its start twice as slow). No other call is made a tail
# call: this compiler frees a by-value argument's copy (a Color, a Vec2) before the tail call that
# reads it.
target_compile_options(knifecase_web_base INTERFACE -fwasm-exceptions -mtail-call -fno-optimize-sibling-calls
    -Wno-deprecated-experimental-coroutine)
target_link_options(knifecase_web_base INTERFACE -fwasm-exceptions -mtail-call)
set(KNIFECASE_PLATFORM_DEPS knifecase_web_base)

add_library(knifecase_web_sdl INTERFACE)
target_include_directories(knifecase_web_sdl SYSTEM INTERFACE
    ${KNIFECASE_WEB_LIBS}/include ${KNIFECASE_WEB_LIBS}/include/SDL2)
foreach(lib IN ITEMS SDL2_ttf harfbuzz freetype SDL2_image png16 webp z SDL2_mixer SDL2)
    target_link_libraries(knifecase_web_sdl INTERFACE ${KNIFECASE_WEB_LIBS}/lib/lib${lib}.a)
endforeach()

# The pictures and sounds come from the asset generator, which runs on the host: a host build of it alone.
set(host_build ${CMAKE_BINARY_DIR}/host)
ExternalProject_Add(knifecase_host_assets
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${host_build}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DKNIFECASE_ASSETS_ONLY=ON -DCMAKE_BUILD_TYPE=Release
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_build} --target knifecase-assets
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${host_build}/assets/.stamp)

# The pictures as palette PNGs where smaller, the sounds as they are; the knife pictures and the sounds
# in a folder of their own, which the page fetches once the game runs.
set(web_assets_dir ${CMAKE_BINARY_DIR}/web-assets)
set(web_later_dir ${CMAKE_BINARY_DIR}/web-later)
add_custom_command(
    OUTPUT ${web_assets_dir}/.stamp
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-assets.sh ${host_build}/assets ${web_assets_dir} ${web_later_dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${web_assets_dir}/.stamp
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web-assets.sh ${host_build}/assets/.stamp knifecase_host_assets
    COMMENT "Packing the pictures for the page")
add_custom_target(knifecase_web_assets DEPENDS ${web_assets_dir}/.stamp)

# The Noto faces, cut down to the characters of the game's texts (and of the names players type).
set(fonts_dir ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/localisation/*.cpp ${CMAKE_SOURCE_DIR}/localisation/*.h
    ${CMAKE_SOURCE_DIR}/content/*.cpp ${CMAKE_SOURCE_DIR}/assets/*.json
    ${CMAKE_SOURCE_DIR}/state/*.cpp ${CMAKE_SOURCE_DIR}/cases/*.cpp ${CMAKE_SOURCE_DIR}/inventory/*.cpp
    ${CMAKE_SOURCE_DIR}/games/*.cpp ${CMAKE_SOURCE_DIR}/progression/*.cpp ${CMAKE_SOURCE_DIR}/online/*.cpp
    ${CMAKE_SOURCE_DIR}/menu/*.cpp ${CMAKE_SOURCE_DIR}/ads/*.cpp)
add_custom_command(
    OUTPUT ${fonts_dir}/.stamp
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-fonts.sh ${fonts_dir} ${text_sources}
    COMMAND ${CMAKE_COMMAND} -E touch ${fonts_dir}/.stamp
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web-fonts.sh ${text_sources}
    COMMENT "Cutting the Noto faces for the page")
add_custom_target(knifecase_web_fonts DEPENDS ${fonts_dir}/.stamp)

# SDL's sound resumes the page's audio on the first tap with these; a file keeps their "$" from the shell.
file(WRITE ${CMAKE_BINARY_DIR}/audio-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

function(knifecase_web_page)
    target_sources(knifecase_platform PRIVATE ${CMAKE_SOURCE_DIR}/platform/web/fetch.cpp)
    
    knifecase_library(knifecase_web DIRS platform/web platform/desktop
        EXCLUDE "/platform/web/fetch.cpp" "/platform/desktop/desktop.cpp"
        DEPS knifecase_platform knifecase_web_sdl)

    add_executable(knifecase ${CMAKE_SOURCE_DIR}/apps/web/main.cpp
        ${CMAKE_SOURCE_DIR}/apps/game/config.cpp ${CMAKE_SOURCE_DIR}/apps/game/locale.cpp)
    target_link_libraries(knifecase PRIVATE knifecase_automation knifecase_web)
    target_compile_definitions(knifecase PRIVATE KNIFECASE_VERSION="${PROJECT_VERSION}")
    add_dependencies(knifecase knifecase_web_assets knifecase_web_fonts)
    set(page_sources index.html page.js sw.js manifest.webmanifest)
    list(TRANSFORM page_sources PREPEND ${CMAKE_SOURCE_DIR}/platform/web/)
    set_target_properties(knifecase PROPERTIES
        SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/linked
        LINK_DEPENDS "${web_assets_dir}/.stamp;${fonts_dir}/.stamp;${CMAKE_SOURCE_DIR}/scripts/web-pack.sh;${page_sources}")
    target_link_options(knifecase PRIVATE
        -sALLOW_MEMORY_GROWTH=1
        -sINITIAL_MEMORY=64MB
        -sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_knifecase_command','_knifecase_input','_knifecase_keyboard_text','_knifecase_keyboard_done','_knifecase_locate','_knifecase_fetched','_knifecase_file_chosen','_knifecase_page_hidden','_knifecase_back','_knifecase_underway','_knifecase_files_arrived']
        -sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/audio-functions.json
        -lGL
        "SHELL:--preload-file ${web_assets_dir}@/assets"
        "SHELL:--preload-file ${fonts_dir}@/fonts"
        "SHELL:--exclude-file *.stamp")
    add_custom_command(TARGET knifecase POST_BUILD
        # The notices of the libraries and fonts the page carries, beside it.
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-pack.sh ${CMAKE_BINARY_DIR}/linked
            ${CMAKE_SOURCE_DIR}/platform/web ${host_build}/assets/Icons ${web_later_dir} ${KNIFECASE_WEB_DIR}
            ${CMAKE_SOURCE_DIR}/dist/debian/copyright=licenses.txt)
endfunction()
