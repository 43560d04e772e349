# cmake -DSOURCE=<file> -DDESTINATION=<file> -P CopyIfMissing.cmake
# Places the sample configuration beside the executable once. An existing file is the
# operator's own (done flags, version) and is never replaced by a rebuild.
if(NOT EXISTS "${DESTINATION}")
  file(COPY_FILE "${SOURCE}" "${DESTINATION}")
  message(STATUS "Placed sample ${DESTINATION}")
endif()
