" Vim compiler file for tessary, the IBIS ICM model checker.
" Copy it to ~/.vim/compiler/tessary.vim, then  :compiler tessary  and  :make
" fill the quickfix list from the current file (or  :make models/  for a
" whole folder).
if exists("current_compiler")
  finish
endif
let current_compiler = "tessary"

CompilerSet makeprg=tessary\ --format=gnu\ --color=never\ --quiet\ $*\ %:S
CompilerSet errorformat=
      \%f:%l:%c:\ %trror:\ %m,
      \%f:%l:%c:\ %tarning:\ %m,
      \%f:%l:%c:\ %tote:\ %m,
      \%f:\ %trror:\ %m,
      \%f:\ %tarning:\ %m,
      \%f:\ %tote:\ %m,
      \%-G%.%#
