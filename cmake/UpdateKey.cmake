# The public key the tool checks update signatures with, and the secret key the build signs
# the sample publication with.
#
# XH_UPDATE_PUBKEY holds the key line of the publisher's minisign public key (the base64
# line of its .pub file). Left empty, the build makes a sample key pair of its own in
# <build>/sample-key/ (kept with the build tree, never committed), builds the tool with its
# public key and signs the sample publication with its secret key.
#
# Sets XH_UPDATE_KEY_LINE (the key line the tool is built with) and XH_UPDATE_SECKEY (the
# secret key file the sample publication is signed with; empty with a publisher's key).
# Writes <build>/update-key.pub: the key line as a minisign public key file.

set(XH_UPDATE_PUBKEY "" CACHE STRING
  "Key line of the update publisher's minisign public key (empty: a sample key pair made in the build tree)")

# 42 bytes in base64: "Ed" (which always encodes as "RW"), the key id and the Ed25519 key.
set(xh_key_line_pattern "^RW[A-Za-z0-9+/]+$")

if(XH_UPDATE_PUBKEY)
  string(STRIP "${XH_UPDATE_PUBKEY}" XH_UPDATE_KEY_LINE)
  string(LENGTH "${XH_UPDATE_KEY_LINE}" xh_key_length)
  if(NOT xh_key_length EQUAL 56 OR NOT XH_UPDATE_KEY_LINE MATCHES "${xh_key_line_pattern}")
    message(FATAL_ERROR "XH_UPDATE_PUBKEY is not the key line of a minisign public key "
                        "(the second line of the .pub file, 56 characters starting with RW)")
  endif()
  set(XH_UPDATE_SECKEY "")
  message(STATUS "Update signatures: the publisher's key ${XH_UPDATE_KEY_LINE}; "
                 "the sample publication is left unsigned")
else()
  find_program(XH_MINISIGN minisign)
  if(NOT XH_MINISIGN)
    message(FATAL_ERROR "minisign is needed to make the sample update key (./scripts/deps installs it), "
                        "or give the publisher's key with -DXH_UPDATE_PUBKEY=...")
  endif()
  set(xh_key_dir ${CMAKE_BINARY_DIR}/sample-key)
  set(XH_UPDATE_SECKEY ${xh_key_dir}/update.key)
  if(NOT EXISTS ${XH_UPDATE_SECKEY} OR NOT EXISTS ${xh_key_dir}/update.pub)
    file(MAKE_DIRECTORY ${xh_key_dir})
    # -W: no password, so that the build can sign unattended. A sample key guards nothing.
    execute_process(
      COMMAND ${XH_MINISIGN} -G -f -W -p ${xh_key_dir}/update.pub -s ${XH_UPDATE_SECKEY}
      INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE xh_minisign_error RESULT_VARIABLE xh_minisign_result)
    if(NOT xh_minisign_result EQUAL 0)
      message(FATAL_ERROR "minisign could not make the sample update key: ${xh_minisign_error}")
    endif()
  endif()
  file(STRINGS ${xh_key_dir}/update.pub xh_pub_lines)
  list(GET xh_pub_lines 1 XH_UPDATE_KEY_LINE)
  if(NOT XH_UPDATE_KEY_LINE MATCHES "${xh_key_line_pattern}")
    message(FATAL_ERROR "${xh_key_dir}/update.pub holds no minisign key line")
  endif()
  message(STATUS "Update signatures: the sample key in ${xh_key_dir}")
endif()

# The key the tool trusts, as a minisign public key file beside the build's other outputs:
# the package ships it, so that an operator can check a publication with
# `minisign -Vm Version.inf -p update-key.pub` before serving it.
file(WRITE ${CMAKE_BINARY_DIR}/update-key.pub
  "untrusted comment: the key xiuheng checks update signatures with\n${XH_UPDATE_KEY_LINE}\n")
