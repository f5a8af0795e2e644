# Run by the install (resources/CMakeLists.txt): writes the desktop entry
# for the executable as installed under CMAKE_INSTALL_PREFIX into
# $DESTDIR/PREFIX/DATADIR/applications. Given Q7N_APP_NAME, Q7N_BINDIR and
# Q7N_DATADIR (as GNUInstallDirs has them: relative to the prefix, or
# absolute) and the entry's template Q7N_DESKTOP_TEMPLATE.

function(q7n_under_prefix out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

q7n_under_prefix(executable "${Q7N_BINDIR}")
string(APPEND executable "/q7n-classic")

# The Exec key's value: the path quoted as one argument, with the four
# characters that quoting reserves (" ` $ \) escaped by a backslash and each
# % doubled (a single one starts a field code); then, as in every string
# value, each backslash doubled and the control characters escaped. A
# backslash in the path thus reads \\\\ and a dollar sign \\$.
string(REPLACE "\\" "\\\\" argument "${executable}")
string(REPLACE "\"" "\\\"" argument "${argument}")
string(REPLACE "`" "\\`" argument "${argument}")
string(REPLACE "$" "\\$" argument "${argument}")
string(REPLACE "%" "%%" argument "${argument}")
if(executable MATCHES "%")
  # GLib looks for the program named first before it turns %% back into %,
  # finds no file of that name and refuses the entry; so a path with a %
  # is handed to a shell that starts it: /bin/sh -c "exec \"\$0\"" "PATH".
  set(Q7N_EXEC "/bin/sh -c \"exec \\\"\\$0\\\"\" \"${argument}\"")
else()
  set(Q7N_EXEC "\"${argument}\"")
endif()
string(REPLACE "\\" "\\\\" Q7N_EXEC "${Q7N_EXEC}")
string(REPLACE "\n" "\\n" Q7N_EXEC "${Q7N_EXEC}")
string(REPLACE "\t" "\\t" Q7N_EXEC "${Q7N_EXEC}")
string(REPLACE "\r" "\\r" Q7N_EXEC "${Q7N_EXEC}")

q7n_under_prefix(applications "${Q7N_DATADIR}/applications")
set(entry "$ENV{DESTDIR}${applications}/q7n-classic.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${Q7N_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
