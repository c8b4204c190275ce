# The fuzz targets and what each one is built from: the libFuzzer build
# (fuzz/CMakeLists.txt) and the corpus replay of the ordinary builds
# (tests/fuzz_replay) both take them from here.
set(KELP_FUZZ_TARGETS
  fuzz_base64_decode
  fuzz_base64_encode
  fuzz_base64_records
  fuzz_lz77_decompress
  fuzz_lz77_roundtrip
  fuzz_lz77_structured
  fuzz_des)

# The literal models of the tests (kelp_models).
include(${PROJECT_SOURCE_DIR}/tests/models.cmake)

# kelp_fuzz_target_sources(EXECUTABLE TARGET): adds fuzz target TARGET's
# code to EXECUTABLE, with the library and, for the LZ77 decoder and round
# trips, the literal models of the tests that they compare the library with.
function(kelp_fuzz_target_sources executable target)
  target_sources(${executable} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp)
  target_link_libraries(${executable} PRIVATE kelp)
  target_include_directories(${executable} PRIVATE ${PROJECT_SOURCE_DIR})
  if(target MATCHES "^fuzz_lz77_(decompress|roundtrip|structured)$")
    target_link_libraries(${executable} PRIVATE kelp_models)
  endif()
endfunction()
