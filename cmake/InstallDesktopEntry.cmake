# Run by `cmake --install`: writes the desktop entry for the prefix being installed to (known
# only now), and refreshes the desktop and icon caches of a live system (never of a staging
# DESTDIR, whose files are not in place yet). Expects corvanta_desktop_template,
# corvanta_bundle_dir (relative to the prefix or absolute), corvanta_datadir and corvanta_stage.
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

# Desktop entry escapes: a quoted Exec argument escapes \ " ` $ with a backslash and doubles %,
# then every value escapes its backslashes.
string(REPLACE "\\" "\\\\" tryexec "${executable}")
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${executable}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(CORVANTA_DESKTOP_EXEC "\"${quoted}\"")
set(CORVANTA_DESKTOP_TRYEXEC "${tryexec}")
configure_file("${corvanta_desktop_template}" "${corvanta_stage}/com.dwo.corvanta.desktop" @ONLY)
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${corvanta_stage}/com.dwo.corvanta.desktop")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(corvanta_update_desktop_database update-desktop-database)
  if(corvanta_update_desktop_database)
    execute_process(COMMAND "${corvanta_update_desktop_database}" -q "${datadir}/applications")
  endif()
  find_program(corvanta_gtk_update_icon_cache gtk-update-icon-cache)
  if(corvanta_gtk_update_icon_cache AND EXISTS "${datadir}/icons/hicolor")
    execute_process(COMMAND "${corvanta_gtk_update_icon_cache}" -q -t -f "${datadir}/icons/hicolor")
  endif()
endif()
