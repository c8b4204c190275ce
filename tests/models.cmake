# kelp_models: the slow models the codecs are checked against, one library
# for the tests, the benchmarks and the fuzz targets. The literal LZ77
# compressor (literal_model.h) and reader (literal_reader.h), the stream
# written one bit at a time (bit_writer.h, token_writer.h) and the Base64
# rules one character at a time (literal_base64.h). They share no code with
# the codecs. Built only for those programs and never installed.
include_guard(GLOBAL)

add_library(kelp_models STATIC
  ${CMAKE_CURRENT_LIST_DIR}/lz77/literal_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lz77/literal_model.h
  ${CMAKE_CURRENT_LIST_DIR}/lz77/literal_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/lz77/bit_writer.h
  ${CMAKE_CURRENT_LIST_DIR}/lz77/token_writer.h
  ${CMAKE_CURRENT_LIST_DIR}/base64/literal_base64.h)
# Included as "tests/lz77/literal_model.h" and so on.
target_include_directories(kelp_models PUBLIC ${PROJECT_SOURCE_DIR})
# The LZ77 models subclass CCompressLZ77 and use its bit helpers.
target_link_libraries(kelp_models PUBLIC kelp)
