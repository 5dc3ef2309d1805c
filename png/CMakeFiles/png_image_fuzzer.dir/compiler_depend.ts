# CMAKE generated file: DO NOT EDIT!
# Timestamp file for compiler generated dependencies management for png_image_fuzzer.
