# Empty dependencies file for png_image_fuzzer.
# This may be replaced when dependencies are built.
