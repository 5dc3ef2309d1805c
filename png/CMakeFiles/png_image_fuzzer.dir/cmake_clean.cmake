file(REMOVE_RECURSE
  "CMakeFiles/png_image_fuzzer.dir/VxPngImageFuzzer.cpp.o"
  "CMakeFiles/png_image_fuzzer.dir/VxPngImageFuzzer.cpp.o.d"
  "CMakeFiles/png_image_fuzzer.dir/work/main/engine/display/VxPngImage.cpp.o"
  "CMakeFiles/png_image_fuzzer.dir/work/main/engine/display/VxPngImage.cpp.o.d"
  "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/IVxInputStream.cpp.o"
  "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/IVxInputStream.cpp.o.d"
  "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/IVxOutputStream.cpp.o"
  "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/IVxOutputStream.cpp.o.d"
  "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/VxString.cpp.o"
  "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/VxString.cpp.o.d"
  "png_image_fuzzer"
  "png_image_fuzzer.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/png_image_fuzzer.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
