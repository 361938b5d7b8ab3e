# Run by `cmake --install`: writes the desktop entry for the prefix being installed to (known
# only now), and refreshes the desktop and icon caches of a live system (never of a staging
# DESTDIR, whose files are not in place yet). Expects corvanta_desktop_template,
# corvanta_bundle_dir and corvanta_datadir (relative to the prefix or absolute), and
# corvanta_desktop_entry_values. The entry is written straight to its place: the install writes
# nothing into the build tree.
if(IS_ABSOLUTE "${corvanta_bundle_dir}")
  set(executable "${corvanta_bundle_dir}/Corvanta.app/Contents/MacOS/Corvanta")
else()
  set(executable "${CMAKE_INSTALL_PREFIX}/${corvanta_bundle_dir}/Corvanta.app/Contents/MacOS/Corvanta")
endif()
if(IS_ABSOLUTE "${corvanta_datadir}")
  set(datadir "${corvanta_datadir}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${corvanta_datadir}")
endif()

# The caches are rewritten under umask 022, so that everyone can read them.
function(corvanta_refresh_cache tool)
  execute_process(COMMAND /bin/sh -c "umask 022 && exec \"$@\"" sh "${tool}" ${ARGN})
endfunction()

corvanta_desktop_entry_values("${executable}" CORVANTA_DESKTOP_EXEC CORVANTA_DESKTOP_TRYEXEC)
set(entry "${datadir}/applications/com.dwo.corvanta.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${entry}")
configure_file("${corvanta_desktop_template}" "$ENV{DESTDIR}${entry}" @ONLY)
file(CHMOD "$ENV{DESTDIR}${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Named where it is installed, without the staging folder, as CMake names the files it installs.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(corvanta_update_desktop_database update-desktop-database)
  if(corvanta_update_desktop_database)
    corvanta_refresh_cache("${corvanta_update_desktop_database}" -q "${datadir}/applications")
  endif()
  find_program(corvanta_gtk_update_icon_cache gtk-update-icon-cache)
  if(corvanta_gtk_update_icon_cache AND EXISTS "${datadir}/icons/hicolor")
    corvanta_refresh_cache("${corvanta_gtk_update_icon_cache}" -q -t -f "${datadir}/icons/hicolor")
  endif()
endif()
