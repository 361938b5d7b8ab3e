# The bundle-shaped tree Corvanta.app/Contents/... in the build folder, so that every
# bundle-relative path has a meaning, and the install rules for a Linux system.
include(GNUInstallDirs)

set(bundle_contents "${PROJECT_BINARY_DIR}/Corvanta.app/Contents")
set(bundle_sources "${PROJECT_SOURCE_DIR}/app/shell/bundle")
set(linux_sources "${PROJECT_SOURCE_DIR}/app/shell/linux")

configure_file("${bundle_sources}/Info.plist.in" "${bundle_contents}/Info.plist" @ONLY)
configure_file("${bundle_sources}/com.dwo.corvanta.helper.plist"
  "${bundle_contents}/Library/LaunchDaemons/com.dwo.corvanta.helper.plist" COPYONLY)
foreach(agent com.dwo.corvanta.sentinel com.dwo.corvanta.leftovercheck)
  configure_file("${bundle_sources}/${agent}.plist" "${bundle_contents}/Library/LaunchAgents/${agent}.plist" COPYONLY)
endforeach()
configure_file("${linux_sources}/com.dwo.corvanta.svg" "${bundle_contents}/Resources/Corvanta.svg" COPYONLY)
include("${PROJECT_SOURCE_DIR}/cmake/DesktopEntryValues.cmake")
corvanta_desktop_entry_values("${bundle_contents}/MacOS/Corvanta" CORVANTA_DESKTOP_EXEC CORVANTA_DESKTOP_TRYEXEC)
configure_file("${linux_sources}/com.dwo.corvanta.desktop.in" "${bundle_contents}/Resources/com.dwo.corvanta.desktop" @ONLY)

# The bundle keeps our shared libraries in Contents/Frameworks, and each program that needs them
# looks there relative to itself, so the bundle works wherever it is installed and the build tree
# is never searched. The helper links none: its root-owned copy runs outside the bundle.
set_target_properties(CorvantaKit PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${bundle_contents}/Frameworks")
set_target_properties(Corvanta PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/../Frameworks")

# Executables built elsewhere are copied into their places; pieces whose targets do not exist yet are left out.
set(bundle_commands
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${bundle_contents}/Library/LaunchServices"
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:com.dwo.corvanta.helper>"
          "${bundle_contents}/Library/LaunchServices/com.dwo.corvanta.helper")
set(bundle_depends Corvanta com.dwo.corvanta.helper)
if(TARGET com.dwo.corvanta.sentinel)
  list(APPEND bundle_commands COMMAND "${CMAKE_COMMAND}" -E copy_if_different
       "$<TARGET_FILE:com.dwo.corvanta.sentinel>" "${bundle_contents}/MacOS/com.dwo.corvanta.sentinel")
  list(APPEND bundle_depends com.dwo.corvanta.sentinel)
endif()
if(TARGET CorvantaFinderExtension)
  set(appex_contents "${bundle_contents}/PlugIns/CorvantaFinderExtension.appex/Contents")
  configure_file("${bundle_sources}/CorvantaFinderExtension-Info.plist.in" "${appex_contents}/Info.plist" @ONLY)
  list(APPEND bundle_commands
       COMMAND "${CMAKE_COMMAND}" -E make_directory "${appex_contents}/MacOS"
       COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:CorvantaFinderExtension>"
               "${appex_contents}/MacOS/CorvantaFinderExtension"
       COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:corvanta-pluginkit>"
               "${bundle_contents}/MacOS/corvanta-pluginkit")
  list(APPEND bundle_depends CorvantaFinderExtension corvanta-pluginkit)
endif()
add_custom_target(CorvantaBundle ALL ${bundle_commands} DEPENDS ${bundle_depends} VERBATIM)

# An administrator's umask (kept by sudo) decides nothing: every folder the install makes is 0755,
# every file 0644 and every program 0755, so that everyone can run what is installed.
install(CODE "
  set(corvanta_install_folders \"${CMAKE_INSTALL_LIBDIR}/corvanta\"
      \"${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps\" \"${CMAKE_INSTALL_DATADIR}/applications\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallFolders.cmake\")
")
set(corvanta_program_permissions
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(DIRECTORY "${PROJECT_BINARY_DIR}/Corvanta.app" DESTINATION "${CMAKE_INSTALL_LIBDIR}/corvanta"
  DIRECTORY_PERMISSIONS ${corvanta_program_permissions}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  PATTERN "com.dwo.corvanta.desktop" EXCLUDE
  REGEX "/Contents/(MacOS|Library/LaunchServices)/[^/]+$" PERMISSIONS ${corvanta_program_permissions})
# The bundle is copied as a folder, so `--strip` is carried out here for its programs and libraries.
install(CODE "
  set(corvanta_built_bundle \"${PROJECT_BINARY_DIR}/Corvanta.app\")
  set(corvanta_bundle_dir \"${CMAKE_INSTALL_LIBDIR}/corvanta\")
  set(corvanta_strip \"${CMAKE_STRIP}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/StripBundle.cmake\")
")
install(FILES "${linux_sources}/com.dwo.corvanta.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
# The desktop entry is written when installing, for the prefix given then (`--prefix` included).
install(CODE "
  set(corvanta_desktop_template \"${linux_sources}/com.dwo.corvanta.desktop.in\")
  set(corvanta_bundle_dir \"${CMAKE_INSTALL_LIBDIR}/corvanta\")
  set(corvanta_datadir \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntryValues.cmake\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
")
