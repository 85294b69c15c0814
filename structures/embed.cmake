# Writes OUT, the C++ source of the named group structures: for every row of
# INDEX (NAME FILE SOURCE, '#' lines aside) the boundaries of FILE (below the
# folder of INDEX; '#' lines aside, one energy in eV a line) as a table of
# doubles, and the list of the structures in the order of INDEX. The values
# are pasted as they stand, so the compiler reads each decimal into the
# nearest double; a line that is not a plain decimal number stops the build.
get_filename_component(data "${INDEX}" DIRECTORY)
file(STRINGS "${INDEX}" rows)
set(tables "")
set(entries "")
set(count 0)
foreach(row IN LISTS rows)
  if(row MATCHES "^#" OR row STREQUAL "")
    continue()
  endif()
  if(NOT row MATCHES "^([^ ]+) +([^ ]+) +([^\"\\\\]+)$")
    message(FATAL_ERROR "${INDEX}: not NAME FILE SOURCE: ${row}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(path "${data}/${CMAKE_MATCH_2}")
  string(STRIP "${CMAKE_MATCH_3}" source)
  file(STRINGS "${path}" lines)
  set(values "")
  set(n 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?$")
      message(FATAL_ERROR "${path}: not an energy: ${line}")
    endif()
    string(APPEND values "    ${line},\n")
    math(EXPR n "${n} + 1")
  endforeach()
  set(table "k${count}")
  string(APPEND tables "// ${name}: ${path}\nconst double ${table}[] = {\n${values}};\n")
  string(APPEND entries "    {\"${name}\", \"${source}\", {${table}, ${n}}},\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUT}.new"
     "// Made from ${INDEX} by structures/embed.cmake at build time.\n"
     "#include \"structures/stored.hpp\"\n\nnamespace cov::structures {\n\nnamespace {\n\n"
     "${tables}\n}  // namespace\n\n"
     "const GroupStructure kStored[] = {\n${entries}};\n"
     "const std::size_t kStoredCount = ${count};\n\n}  // namespace cov::structures\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
