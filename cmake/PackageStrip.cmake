# Run by CPack on the staged files before it packs them: the program keeps
# no .comment and .note sections (the compiler's and linker's notes), as
# Debian's own packaging tools strip them.
file(GLOB_RECURSE KELVARIN_PROGRAMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/kelvarin")
if(NOT KELVARIN_PROGRAMS)
  message(FATAL_ERROR "no bin/kelvarin under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(Program IN LISTS KELVARIN_PROGRAMS)
  execute_process(COMMAND ${CPACK_KELVARIN_STRIP} --remove-section=.comment --remove-section=.note ${Program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
