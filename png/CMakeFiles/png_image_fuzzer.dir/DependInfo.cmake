
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/display/fuzz/VxPngImageFuzzer.cpp" "CMakeFiles/png_image_fuzzer.dir/VxPngImageFuzzer.cpp.o" "gcc" "CMakeFiles/png_image_fuzzer.dir/VxPngImageFuzzer.cpp.o.d"
  "/work/main/engine/display/VxPngImage.cpp" "CMakeFiles/png_image_fuzzer.dir/work/main/engine/display/VxPngImage.cpp.o" "gcc" "CMakeFiles/png_image_fuzzer.dir/work/main/engine/display/VxPngImage.cpp.o.d"
  "/work/main/engine/storage/IVxInputStream.cpp" "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/IVxInputStream.cpp.o" "gcc" "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/IVxInputStream.cpp.o.d"
  "/work/main/engine/storage/IVxOutputStream.cpp" "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/IVxOutputStream.cpp.o" "gcc" "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/IVxOutputStream.cpp.o.d"
  "/work/main/engine/storage/VxString.cpp" "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/VxString.cpp.o" "gcc" "CMakeFiles/png_image_fuzzer.dir/work/main/engine/storage/VxString.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
