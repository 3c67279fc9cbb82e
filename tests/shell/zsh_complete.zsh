#!/usr/bin/env zsh
# zsh_complete.zsh FPATH_DIR LINE: what zsh's completion system offers for LINE
# typed and followed by Tab: one match a line, a tab and its description if any.
zmodload zsh/zpty
dir=$1 line=$2
capture=$(mktemp) setup=$(mktemp)
cat > $setup <<SETUP
fpath=($dir \$fpath)
bindkey -e
autoload -Uz compinit
compinit -u -D
# Records every match a completion function adds, with its description.
compadd() {
  if [[ \${@[(I)-[OAD]]} -gt 0 ]]; then builtin compadd "\$@"; return; fi
  local -a hits descriptions
  builtin compadd -O hits "\$@"
  local i name
  for (( i = 1; i < \$#; i++ )); do [[ \${@[i]} == -d ]] && name=\${@[i+1]}; done
  [[ -n \$name ]] && descriptions=("\${(@P)name}")
  for (( i = 1; i <= \$#hits; i++ )); do print -r -- "\${hits[i]}	\${descriptions[i]}" >> $capture; done
  builtin compadd "\$@"
}
print SETUP-DONE
SETUP
zpty z zsh -f -i
zpty -w z "source $setup"
zpty -r -m z _ '*SETUP-DONE*'
zpty -w -n z "$line"$'\t'
# Completion runs before the shell reads further input (Ctrl-U then clears
# the line, not a signal that would cut it short): once the marker
# printed after it comes back, every match has been recorded.
zpty -w -n z $'\C-u'
zpty -w z 'print COMPLETION-$((6 * 7))'
zpty -r -m z _ '*COMPLETION-42*'
zpty -d z
sort -u $capture
rm -f $capture $setup
