# bash_complete LINE: what bash's function for LINE's command offers for
# LINE, one a line, each as the word the command would receive once readline
# has put it on the line. Words are split as bash splits them for completion:
# at blanks outside quotes and not after a backslash, and around "=".
#
# Readline puts a file name on the line quoted by itself (the function asks
# for that with `compopt -o filenames`): those are shown as they are. Any
# other candidate takes the place of what follows the quote the word leaves
# open, or of the whole word, and readline closes that quote: the word made so
# is read back by bash itself, and one that does not read back as one word is
# shown as "<not one word: CANDIDATE>".
bash_complete() {
  local line=$1 word= quote= c i registration function entry current kept open
  local -a split=() words=() read=()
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
  bash_complete_filenames=
  compopt() {
    [[ " $* " == *" -o filenames "* ]] && bash_complete_filenames=1
    return 0
  }
  "$function" "${words[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  unset -f compopt
  ((${#COMPREPLY[@]} == 0)) && return 0
  if [[ -n $bash_complete_filenames ]]; then
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
    return 0
  fi
  # What of the word readline keeps: up to the quote it leaves open.
  current=${COMP_WORDS[COMP_CWORD]} kept= open= quote=
  [[ $current == = ]] && current=
  for ((i = 0; i < ${#current}; i++)); do
    c=${current:i:1}
    if [[ $c == \\ && $quote != "'" ]]; then
      ((i += 1))
    elif [[ -z $quote && ($c == "'" || $c == '"') ]]; then
      quote=$c kept=${current:0:i+1}
    elif [[ $c == "$quote" ]]; then
      quote=
    fi
  done
  [[ -z $quote ]] && kept=
  for entry in "${COMPREPLY[@]}"; do
    read=()
    eval "read=($kept$entry$quote)" 2>/dev/null
    if ((${#read[@]} == 1)); then
      printf '%s\n' "${read[0]}"
    else
      printf '<not one word: %s>\n' "$entry"
    fi
  done | LC_ALL=C sort
}
