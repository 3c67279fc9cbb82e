#!/usr/bin/env zsh
# zsh_complete.zsh FPATH_DIR LINE...: what zsh's completion system offers for
# each LINE typed and followed by Tab: one match a line, a tab and its
# description if any, and after each LINE's matches a line "<done>".
#
# One zsh runs on a pseudo-terminal, and every step waits for it to say it is
# ready: input goes only to a line editor that has drawn its prompt, and the
# matches are read once the Tab key's widget has said that completion is over;
# then Ctrl-U, which that line editor reads, clears the line for the next.
# Every wait has a deadline that fails with what the terminal showed so far.
driver=zsh_complete
source ${0:A:h}/pty.zsh
dir=$1
shift

# The shell's own start-up file: no other start-up file is read.
print -r -- 'setopt no_global_rcs' > $work/.zshenv
cat > $work/.zshrc <<SETUP
fpath=(${(q)dir} \$fpath)
bindkey -e
unsetopt auto_list list_beep
autoload -Uz compinit
compinit -u -D
# Records every match a completion function adds, with its description;
# matches the function quoted itself (-Q) are recorded unquoted.
compadd() {
  if [[ \${@[(I)-[OAD]]} -gt 0 ]]; then builtin compadd "\$@"; return; fi
  local -a hits descriptions
  builtin compadd -O hits "\$@"
  local arg quoted=
  for arg; do
    [[ \$arg == (-|--) ]] && break
    [[ \$arg == -*Q* && \${arg#-} != *[^[:alpha:]]* ]] && quoted=yes
  done
  [[ -n \$quoted ]] && hits=("\${(@Q)hits}")
  local i name
  for (( i = 1; i < \$#; i++ )); do [[ \${@[i]} == -d ]] && name=\${@[i+1]}; done
  [[ -n \$name ]] && descriptions=("\${(@P)name}")
  for (( i = 1; i <= \$#hits; i++ )); do
    print -r -- "\${hits[i]}	\${descriptions[i]}" >> ${(q)work}/matches
  done
  builtin compadd "\$@"
}
# Tab completes, then says so: the marker is computed, so that no echo of
# typed input can look like it.
complete-and-say-so() {
  zle complete-word
  print -rn -- "<completion-\$((6 * 7))>"
}
zle -N complete-and-say-so
bindkey '^I' complete-and-say-so
PS1='<ready-\$((6 * 7))> '
setopt prompt_subst
SETUP

pty_start "ZDOTDIR=${(q)work} zsh -i"

await '<ready-42> ' prompt
for line; do
  : > $work/matches
  pty_type "$line"$'\t'
  await '<completion-42>' "end of completing ${(q+)line}"
  sort -u $work/matches
  print -r -- '<done>'
  pty_type $'\C-u'
done
