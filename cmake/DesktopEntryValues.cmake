# A value of a desktop entry with the string escapes: backslash, line feed, tab, carriage return.
function(corvanta_desktop_string value out_var)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

# corvanta_desktop_entry_values(<executable> <exec-var> <tryexec-var>)
# The Exec program and the TryExec value of a desktop entry for `executable`. The program is
# written as it is unless it holds a character the desktop-entry rules reserve; only then is it
# quoted (escaping " ` $ \ inside the quotes), since Debian 12's xdg-open cannot start a quoted
# program. Exec doubles its percent signs.
function(corvanta_desktop_entry_values executable exec_var tryexec_var)
  set(program "${executable}")
  if(program MATCHES "[ \t\n\r\"'\\\\<>~|&;$*?#()`]")
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" program "${program}")
    set(program "\"${program}\"")
  endif()
  corvanta_desktop_string("${program}" exec)
  string(REPLACE "%" "%%" exec "${exec}")
  corvanta_desktop_string("${executable}" tryexec)
  set(${exec_var} "${exec}" PARENT_SCOPE)
  set(${tryexec_var} "${tryexec}" PARENT_SCOPE)
endfunction()
