# Cross-build for 32-bit Windows on x86 with Debian's mingw-w64 toolchain
# (package g++-mingw-w64-i686). The win32 thread model needs no winpthread DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KELP_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${KELP_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${KELP_MINGW_PREFIX}-g++-win32)
set(CMAKE_ASM_COMPILER ${KELP_MINGW_PREFIX}-gcc-win32)
set(CMAKE_RC_COMPILER  ${KELP_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP      ${KELP_MINGW_PREFIX}-objdump CACHE FILEPATH "objdump for PE files")

set(CMAKE_FIND_ROOT_PATH /usr/${KELP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Host programs run under Wine; ctest uses this for every test command that
# names a built executable.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
