# Installing a plug-in for Terraform. platform_install_plugin(<target>
# ADDRESS host/namespace/type VERSION x.y.z) adds the `cmake --install` rule
# that puts, under the install prefix (the project sets ~/.terraform.d):
#
#   plugins/<address>/<version>/<os>_<arch>/terraform-provider-<type>_v<version>
#       the executable stripped of its symbols and debug information, with a
#       GNU debug link to:
#   debug/.build-id/<xx>/<rest of the build id>.debug
#       the symbols and debug information (sections compressed), where gdb
#       finds them with `set debug-file-directory <prefix>/debug`.
#
# plugins/ is the layout of Terraform's local mirrors; Terraform hashes the
# whole package directory on every command, so nothing else goes there. The
# previous install's debug file is replaced rather than kept beside.
include_guard(GLOBAL)

# Terraform's name of the platform the build is for: <os>_<arch>.
function(platform_terraform_platform out)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}" os)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" cpu)
  if(cpu MATCHES "^(x86_64|amd64)$")
    set(arch amd64)
  elseif(cpu MATCHES "^(aarch64|arm64)$")
    set(arch arm64)
  elseif(cpu MATCHES "^(i[3-6]86|x86)$")
    set(arch 386)
  elseif(cpu MATCHES "^arm")
    set(arch arm)
  else()
    message(FATAL_ERROR "no Terraform platform name for the processor ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(${out} "${os}_${arch}" PARENT_SCOPE)
endfunction()

function(platform_install_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ADDRESS;VERSION" "")
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_READELF)
    message(FATAL_ERROR "installing ${target} needs objcopy and readelf")
  endif()
  platform_terraform_platform(platform)
  string(REGEX REPLACE ".*/" "" type "${arg_ADDRESS}")
  set(name "terraform-provider-${type}_v${arg_VERSION}")
  set(package "plugins/${arg_ADDRESS}/${arg_VERSION}/${platform}")
  install(CODE "
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(built \"$<TARGET_FILE:${target}>\")
    set(plugin \"\${prefix}/${package}/${name}\")
    # The build id names the debug file; the previous install's is removed.
    function(build_id file out)
      set(\${out} \"\" PARENT_SCOPE)
      if(EXISTS \"\${file}\")
        execute_process(COMMAND \"${CMAKE_READELF}\" -n \"\${file}\" OUTPUT_VARIABLE notes RESULT_VARIABLE rc)
        if(rc EQUAL 0 AND notes MATCHES \"Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)\")
          set(\${out} \"\${CMAKE_MATCH_1}/\${CMAKE_MATCH_2}\" PARENT_SCOPE)
        endif()
      endif()
    endfunction()
    build_id(\"\${built}\" id)
    if(NOT id)
      message(FATAL_ERROR \"\${built} has no build id\")
    endif()
    build_id(\"\${plugin}\" previous)
    if(previous AND NOT previous STREQUAL id)
      file(REMOVE \"\${prefix}/debug/.build-id/\${previous}.debug\")
    endif()
    set(debug \"\${prefix}/debug/.build-id/\${id}.debug\")
    get_filename_component(debug_dir \"\${debug}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${debug_dir}\" \"\${prefix}/${package}\")
    message(STATUS \"Installing: \${debug}\")
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug --compress-debug-sections=zlib
                            \"\${built}\" \"\${debug}\" COMMAND_ERROR_IS_FATAL ANY)
    message(STATUS \"Installing: \${plugin}\")
    # Written beside and renamed: a running plug-in keeps its file.
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all --add-gnu-debuglink=\${debug}
                            \"\${built}\" \"\${plugin}.new\" COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD \"\${plugin}.new\" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                             WORLD_READ WORLD_EXECUTE)
    file(RENAME \"\${plugin}.new\" \"\${plugin}\")
  ")
endfunction()
