# The libraries under the platform layer (gRPC, protobuf, abseil, OpenSSL)
# reach every program through the interface target platform_runtime, in one
# of two forms chosen per executable:
# - shared libraries, the default (tests and tools);
# - Debian's static archives for plug-in executables, which Terraform starts
#   several times per command: no loading and relocating of some fifty
#   shared libraries at every start. platform_link_plugin_executable(<target>)
#   chooses this form.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(PLATFORM_RUNTIME REQUIRED grpc++ protobuf openssl)
find_library(PLATFORM_GRPC_REFLECTION_SHARED NAMES grpc++_reflection REQUIRED)
find_library(PLATFORM_GRPC_REFLECTION_STATIC NAMES libgrpc++_reflection.a REQUIRED)

# The static form: every archive that pkg-config names, in its order, each
# kept at its last place so that it follows all of its users; the C and
# compiler run-time libraries stay shared.
set(platform_static_libs ${PLATFORM_GRPC_REFLECTION_STATIC})
foreach(name ${PLATFORM_RUNTIME_STATIC_LIBRARIES})
  # OpenSSL's archives are added below (the shared form keeps pkg-config's).
  if(name MATCHES "^(c|m|dl|rt|pthread|atomic|ssl|crypto)$")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "PLATFORM_ARCHIVE_${name}" var)
  find_library(${var} NAMES lib${name}.a REQUIRED)
  list(APPEND platform_static_libs ${${var}})
endforeach()
list(REVERSE platform_static_libs)
list(REMOVE_DUPLICATES platform_static_libs)
list(REVERSE platform_static_libs)

add_library(platform_runtime INTERFACE)
target_include_directories(platform_runtime SYSTEM INTERFACE ${PLATFORM_RUNTIME_INCLUDE_DIRS})
set(platform_static_wanted "$<BOOL:$<TARGET_PROPERTY:PLATFORM_STATIC_RUNTIME>>")
foreach(lib ${platform_static_libs})
  target_link_libraries(platform_runtime INTERFACE "$<${platform_static_wanted}:${lib}>")
endforeach()
foreach(lib ${PLATFORM_RUNTIME_LINK_LIBRARIES} ${PLATFORM_GRPC_REFLECTION_SHARED})
  target_link_libraries(platform_runtime INTERFACE "$<$<NOT:${platform_static_wanted}>:${lib}>")
endforeach()
# OpenSSL, static in the plug-in too: loading and relocating the shared
# libcrypto would take 3 ms of each start and keep 1.3 MiB more resident.
# The REST client's libcurl, loaded only when the first request is made,
# brings the shared OpenSSL along; the two copies share no object (libcurl
# is configured through its options only) and no symbol (the executable
# exports none of OpenSSL's).
find_library(PLATFORM_SSL_STATIC NAMES libssl.a REQUIRED)
find_library(PLATFORM_CRYPTO_STATIC NAMES libcrypto.a REQUIRED)
target_link_libraries(platform_runtime INTERFACE
  "$<${platform_static_wanted}:${PLATFORM_SSL_STATIC};${PLATFORM_CRYPTO_STATIC}>")
target_link_libraries(platform_runtime INTERFACE Threads::Threads ${CMAKE_DL_LIBS} atomic rt)

# Links a plug-in executable with the static form. Its relative relocations
# (some 19,000 of the linked archives' tables) are packed (DT_RELR, glibc
# 2.36), so that the loader reads no 540 KiB table at every start: 0.5 MiB
# less resident memory in each plug-in process.
# PLATFORM_STATIC_PLUGINS=OFF keeps the shared form for plug-ins too: the
# ThreadSanitizer build tells the libraries' code, which is not
# instrumented, from the project's by the files it is in.
option(PLATFORM_STATIC_PLUGINS "Link plug-in executables with the static archives" ON)
function(platform_link_plugin_executable target)
  if(PLATFORM_STATIC_PLUGINS)
    set_target_properties(${target} PROPERTIES PLATFORM_STATIC_RUNTIME ON)
  endif()
  target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
endfunction()
