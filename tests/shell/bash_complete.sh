# bash_complete LINE: the completions bash's function for LINE's command
# offers for LINE, one a line. Words are split as bash splits them for
# completion: at blanks outside quotes and not after a backslash, and around
# "="; no word is expanded.
bash_complete() {
  local line=$1 word= quote= c i registration function
  local -a split=() words=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ -z $quote && $c == " " ]]; then
      [[ -n $word ]] && split+=("$word")
      word=
      continue
    fi
    word+=$c
    if [[ $c == \\ && $quote != "'" ]]; then
      ((i += 1))
      word+=${line:i:1}
    elif [[ -z $quote && ($c == "'" || $c == '"') ]]; then
      quote=$c
    elif [[ $c == "$quote" ]]; then
      quote=
    fi
  done
  # A blank at the end starts a new, empty word.
  [[ -n $word ]] && split+=("$word") || split+=("")
  for word in "${split[@]}"; do
    if [[ $word == *=* ]]; then
      words+=("${word%%=*}" "=")
      [[ -n ${word#*=} ]] && words+=("${word#*=}")
    else
      words+=("$word")
    fi
  done
  # The function the script registered for the command.
  registration=$(complete -p -- "${words[0]}") || return 1
  [[ $registration == *" -F "* ]] || return 1
  function=${registration#* -F } function=${function%% *}
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  "$function" "${words[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}
