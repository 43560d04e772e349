# xh_pack_scripts(DIRECTORY OUTPUTS_VAR): the published scripts packed into DIRECTORY, under
# the names the update server serves them by and the tool looks for beside itself:
#   publication/scripts/Main.bat   -> DIRECTORY/System.dll
#   publication/scripts/XCACLS.vbs -> DIRECTORY/OutPut.dll
# Adds one rule per file to the calling directory; OUTPUTS_VAR receives the two packed
# files, for a target or a later rule to depend on.
function(xh_pack_scripts directory outputs_var)
  set(scripts ${CMAKE_SOURCE_DIR}/publication/scripts)
  set(sources Main.bat XCACLS.vbs)
  set(packed_names System.dll OutPut.dll)
  set(outputs)
  foreach(script packed IN ZIP_LISTS sources packed_names)
    add_custom_command(
      OUTPUT ${directory}/${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
      COMMAND packer ${scripts}/${script} ${directory}/${packed}
      DEPENDS packer ${scripts}/${script}
      COMMENT "Packing ${script} into ${packed}"
      VERBATIM)
    list(APPEND outputs ${directory}/${packed})
  endforeach()
  set(${outputs_var} ${outputs} PARENT_SCOPE)
endfunction()
