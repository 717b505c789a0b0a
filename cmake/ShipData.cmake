# Places data/ beside the program (cmake -P, with SOURCE and DESTINATION set). Files the program
# or the operator change after the first start - the local settings and the shortcut keys - are
# placed only when the program folder has none yet, so a rebuild never takes back what was set.
# Every other file is the shipped one again after each build.
set(kept Systemcfg.xml key)
set(excluded)
foreach(name IN LISTS kept)
  list(APPEND excluded REGEX "^${SOURCE}/${name}$" EXCLUDE)
endforeach()
file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}" ${excluded})
foreach(name IN LISTS kept)
  if(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY "${SOURCE}/${name}" DESTINATION "${DESTINATION}")
  endif()
endforeach()
