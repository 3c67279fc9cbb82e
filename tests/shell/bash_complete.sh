# bash_complete LINE: the completions bash's function offers for LINE, one a line.
# Words are split as bash splits them for completion: at blanks, and around "=".
bash_complete() {
  local line=$1 word
  local -a words=()
  for word in $line; do
    if [[ $word == *=* ]]; then
      words+=("${word%%=*}" "=")
      [[ -n ${word#*=} ]] && words+=("${word#*=}")
    else
      words+=("$word")
    fi
  done
  [[ $line == *" " ]] && words+=("")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _dat2krv dat2krv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
