# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (the "posix"
# thread model, so std::thread and friends work), linked statically: the
# modules need nothing but Windows' own DLLs.
#
#   cmake -S . -B build-windows \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DVANTOREL_IMAGE_LIBS_PREFIX=<prefix made by scripts/windows/build-image-libs.sh>
#
# scripts/build-windows.sh does all of it in one go.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VANTOREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(VANTOREL_MINGW_ROOT /usr/${VANTOREL_MINGW_TRIPLE})

set(CMAKE_C_COMPILER   ${VANTOREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTOREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${VANTOREL_MINGW_TRIPLE}-windres)
set(CMAKE_AR           ${VANTOREL_MINGW_TRIPLE}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB       ${VANTOREL_MINGW_TRIPLE}-ranlib CACHE FILEPATH "Ranlib")

# Where the statically built libpng and libjpeg live. The build script passes it;
# otherwise it is the place that script uses inside the build folder.
if(NOT VANTOREL_IMAGE_LIBS_PREFIX)
    if(DEFINED ENV{VANTOREL_IMAGE_LIBS_PREFIX})
        set(VANTOREL_IMAGE_LIBS_PREFIX "$ENV{VANTOREL_IMAGE_LIBS_PREFIX}")
    else()
        set(VANTOREL_IMAGE_LIBS_PREFIX "${CMAKE_BINARY_DIR}/image-libs/prefix")
    endif()
endif()
set(VANTOREL_IMAGE_LIBS_PREFIX "${VANTOREL_IMAGE_LIBS_PREFIX}" CACHE PATH
    "Prefix holding the static Windows builds of libpng and libjpeg")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOREL_IMAGE_LIBS_PREFIX)

# Libraries and headers come from the MinGW tree and the image-library prefix
# only; programs (juceaide among them) run on the build machine.
set(CMAKE_FIND_ROOT_PATH ${VANTOREL_MINGW_ROOT} ${VANTOREL_IMAGE_LIBS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# JUCE's CMake package is the build machine's (it is plain CMake plus sources
# and the prebuilt juceaide): look-ups of packages may search host paths.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "JUCE's CMake package folder")

# Static C and C++ runtimes (and winpthreads): no MinGW DLL has to travel with
# the modules.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release modules carry no symbol table (as a release build with separate
# debug files would not); it would double their size.
foreach(kind IN ITEMS EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
    set(CMAKE_${kind}_LINKER_FLAGS_MINSIZEREL_INIT "-s")
endforeach()

# The libraries that Debian's JUCE takes from the system, as static archives.
# zlib is the archive of libz-mingw-w64-dev, never its import library (which
# would make the modules need zlib1.dll).
set(ZLIB_INCLUDE_DIR ${VANTOREL_MINGW_ROOT}/include CACHE PATH "zlib headers (Windows)")
set(ZLIB_LIBRARY ${VANTOREL_MINGW_ROOT}/lib/libz.a CACHE FILEPATH "zlib static archive (Windows)")
set(PNG_PNG_INCLUDE_DIR ${VANTOREL_IMAGE_LIBS_PREFIX}/include CACHE PATH "libpng headers (Windows)")
set(PNG_LIBRARY ${VANTOREL_IMAGE_LIBS_PREFIX}/lib/libpng16.a CACHE FILEPATH "libpng static archive (Windows)")
set(JPEG_INCLUDE_DIR ${VANTOREL_IMAGE_LIBS_PREFIX}/include CACHE PATH "libjpeg headers (Windows)")
set(JPEG_LIBRARY ${VANTOREL_IMAGE_LIBS_PREFIX}/lib/libjpeg.a CACHE FILEPATH "libjpeg static archive (Windows)")
