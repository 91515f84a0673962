# The browser build's libraries, under the target names the desktop build gets from its
# find_package calls. The SDL2 family, FreeType, zlib and OpenSSL's libcrypto are built from
# Debian's source packages by scripts/web-lib/build-libs; the header-only libraries are Debian's
# own headers, linked into the same prefix. libcurl and fontconfig have no browser build: their
# users have web/ versions (downloads through the browser's fetch, the font from the page's data).
set(FOODSTALL_WEB_LIBS "${CMAKE_SOURCE_DIR}/build/web-libs" CACHE PATH
    "Where scripts/web-lib/build-libs put the browser's libraries")
set(web_prefix "${FOODSTALL_WEB_LIBS}/prefix")
if(NOT EXISTS "${web_prefix}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser's libraries are missing in ${web_prefix}: run scripts/web-lib/build-libs")
endif()

function(foodstall_web_library name)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;DEFINES;DEPS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${W_LIBS})
    list(APPEND libs "${web_prefix}/lib/${lib}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${libs};${W_DEPS}"
    INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}"
    INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

foodstall_web_library(ZLIB::ZLIB LIBS libz.a INCLUDES "${web_prefix}/include")
foodstall_web_library(Freetype::Freetype LIBS libfreetype.a INCLUDES "${web_prefix}/include/freetype2"
  DEPS ZLIB::ZLIB)
foodstall_web_library(SDL2::SDL2 LIBS libSDL2.a INCLUDES "${web_prefix}/include/SDL2")
foodstall_web_library(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a DEPS SDL2::SDL2 Freetype::Freetype)
foodstall_web_library(SDL2_image::SDL2_image LIBS libSDL2_image.a DEPS SDL2::SDL2)
foodstall_web_library(SDL2_mixer::SDL2_mixer LIBS libSDL2_mixer.a DEPS SDL2::SDL2)
foodstall_web_library(OpenSSL::Crypto LIBS libcrypto.a INCLUDES "${web_prefix}/include")
foodstall_web_library(nlohmann_json::nlohmann_json INCLUDES "${web_prefix}/include")
foodstall_web_library(fmt::fmt INCLUDES "${web_prefix}/include" DEFINES FMT_HEADER_ONLY)
foodstall_web_library(spdlog::spdlog INCLUDES "${web_prefix}/include" DEFINES SPDLOG_FMT_EXTERNAL
  DEPS fmt::fmt)

# Dear ImGui from its Debian source package (the same version the desktop build uses), with the
# SDL2 and SDL_Renderer backends.
set(web_imgui "${FOODSTALL_WEB_LIBS}/imgui")
add_library(foodstall_imgui STATIC
  ${web_imgui}/imgui.cpp ${web_imgui}/imgui_draw.cpp ${web_imgui}/imgui_tables.cpp
  ${web_imgui}/imgui_widgets.cpp ${web_imgui}/backends/imgui_impl_sdl.cpp
  ${web_imgui}/backends/imgui_impl_sdlrenderer.cpp)
target_include_directories(foodstall_imgui SYSTEM PUBLIC ${web_imgui} ${web_imgui}/backends)
target_compile_options(foodstall_imgui PRIVATE -w)
target_link_libraries(foodstall_imgui PUBLIC SDL2::SDL2)

# Headers the toolchain's older C++ library lacks (see each one).
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/web-include")

# No threads in a page that is not cross-origin isolated: code with worker threads does without.
add_compile_definitions(FOODSTALL_NO_THREADS)

# Exceptions are caught (saves and JSON parsing rely on them); emscripten's default aborts.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

# The page: the game's wasm, its built-in content and font as the page's data, the shell with
# the canvas and the loading bar, and the start-up script that mounts the saves' IndexedDB folder.
set(FOODSTALL_WEB_CONTENT "${CMAKE_SOURCE_DIR}/build/debug/content" CACHE PATH
    "The built-in content packed by a desktop build (the packer runs on the build machine)")
execute_process(COMMAND fc-match -f "%{file}" "WenQuanYi Micro Hei"
  OUTPUT_VARIABLE web_font RESULT_VARIABLE web_font_status)
if(NOT web_font_status EQUAL 0 OR NOT EXISTS "${web_font}" OR NOT web_font MATCHES "wqy")
  message(FATAL_ERROR "The font WenQuanYi Micro Hei is not installed (scripts/setup installs fonts-wqy-microhei)")
endif()

function(foodstall_web_page target)
  set(page "${CMAKE_SOURCE_DIR}/app/web")
  set_target_properties(${target} PROPERTIES SUFFIX ".html" OUTPUT_NAME "index")
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${page}/shell.html"
    "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--preload-file ${FOODSTALL_WEB_CONTENT}@/content"
    "SHELL:--preload-file ${web_font}@/content/fonts/wqy-microhei.ttc"
    -sMINIFY_HTML=0
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sFORCE_FILESYSTEM=1
    -sFETCH=1
    -sENVIRONMENT=web
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','dynCall','UTF8ToString']"
    # SDL's audio calls these JS helpers; their names start with '$', which no shell or build
    # file leaves alone, so they are listed in a file.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${page}/library-funcs.json")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${page}/shell.html" "${page}/pre.js" "${FOODSTALL_WEB_CONTENT}/../content.stamp")
endfunction()
