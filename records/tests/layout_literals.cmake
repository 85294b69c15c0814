# Layouts written in the source are checked while the program is compiled:
# each bad layout below, used as a literal, must stop the compiler in the
# layout parser, and the good ones, used in every way the programs use them,
# must compile. Run by CTest as
#   cmake -DCXX=... -DSTD=-std=c++20 -DSOURCE=top-of-tree -DWORK=folder -P layout_literals.cmake

set(bad_layouts
  "I5"                      # no parentheses
  "(I5"                     # missing ')'
  "(I6,1P8E13.5))"          # text after the closing parenthesis
  "(Q5)"                    # unknown edit code
  "(I5 I5)"                 # no ',' between items
  "(F8)"                    # no digits after the point
  "(E10.)"                  # a point without digits
  "(I0)"                    # field width 0
  "(1234567I2)"             # number too large
  "(-3X)"                   # sign outside a scale factor
  "(P,I3)"                  # scale factor without a number
  "('abc)"                  # unterminated literal
  "(3'x')"                  # repeat count before a literal
  "((((((((((I1))))))))))"  # groups nested too deep (nine inside the outer parentheses)
)

set(header "#include \"records/layout.hpp\"\nnamespace cov {\n")

function(compile name text result output)
  set(file "${WORK}/${name}.cpp")
  file(WRITE "${file}" "${header}${text}\n}  // namespace cov\n")
  execute_process(COMMAND "${CXX}" ${STD} -fsyntax-only "-I${SOURCE}" "${file}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK}")

# The good layouts, as a write, a read, a static Layout, a constant and a
# table of literals, and a layout made at run time.
compile(good [=[
void uses(TextOut& out, TextIn& in) {
  int n = 0;
  float x = 0;
  write(out, "(1X,I6,1P8E13.5,' THROUGH ',A4)", {1, 2.5f, "MT"});
  read(in, "(I1,A3,8A4,2(I5,I4),2(I4,I3),3I4)", {n});
  static const Layout kRow("(6(2I4,1PE10.2))");
  constexpr const char* kEcho = "(' IGO ........',I5/' IGM ........',I5)";
  write(out, kEcho, {n, n});
  static constexpr LayoutLiteral kCodes[] = {"(80I1)", "(1P5E14.7)"};
  write(out, kCodes[n % 2], {x});
  write(out, kRow, {n, n, x});
  const std::string made = "(I" + std::to_string(n + 3) + ")";
  write(out, layout(RuntimeLayout{made}), {n});
}
]=] status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the good layouts do not compile:\n${out}")
endif()

set(index 0)
foreach(bad IN LISTS bad_layouts)
  math(EXPR index "${index} + 1")
  compile(bad_${index} "void uses(TextOut& out) { write(out, \"${bad}\", {1}); }" status out)
  if(status EQUAL 0)
    message(SEND_ERROR "the bad layout ${bad} compiles")
  elseif(NOT out MATCHES "throw_bad_layout")
    message(SEND_ERROR "the bad layout ${bad} fails to compile, but not in the layout parser:\n${out}")
  endif()
endforeach()

# A text known only at run time is no literal: it has to say so.
compile(runtime_text [=[
void uses(TextOut& out, const std::string& text) { write(out, text, {1}); }
]=] status out)
if(status EQUAL 0)
  message(SEND_ERROR "a layout text known only at run time compiles as a literal")
endif()
