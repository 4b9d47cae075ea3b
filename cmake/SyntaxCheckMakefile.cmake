# cmake -DCOMMANDS=compile_commands.json -DOUT=syntax.mk -P SyntaxCheckMakefile.cmake
# Writes a makefile with one rule per compile command, run with -fsyntax-only: every
# file's warnings without the cost of code generation.
file(READ ${COMMANDS} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(rules "")
set(names "")
foreach(i RANGE ${last})
  string(JSON dir GET "${json}" ${i} directory)
  string(JSON command GET "${json}" ${i} command)
  string(REPLACE "$" "$$" command "${command}")
  string(APPEND names " f${i}")
  string(APPEND rules "f${i}:\n\t@cd '${dir}' && ${command} -fsyntax-only\n")
endforeach()
file(WRITE ${OUT} ".PHONY: all${names}\nall:${names}\n${rules}")
