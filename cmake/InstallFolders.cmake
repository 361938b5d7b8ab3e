# Run by `cmake --install` before anything is copied: makes the folders the install puts files in
# (corvanta_install_folders, each relative to the prefix or absolute), under DESTDIR when one is
# given. Every folder made, the prefix's own included, is 0755 whatever the umask of whoever
# installs (`sudo` keeps the administrator's); CMake would make them with the umask. Folders that
# exist keep their mode.
function(corvanta_make_folder folder)
  if(NOT EXISTS "${folder}")
    get_filename_component(parent "${folder}" DIRECTORY)
    corvanta_make_folder("${parent}")
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
  endif()
endfunction()

foreach(folder IN LISTS corvanta_install_folders)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  corvanta_make_folder("$ENV{DESTDIR}${folder}")
endforeach()
