#!/usr/bin/env zsh
# tab_complete.zsh SHELL SCRIPT LINE...: what Tab makes of each LINE in an
# interactive SHELL (bash, zsh or fish) that has sourced the completion
# SCRIPT: the words of the line it then holds, read as the shell reads them
# and never run, one a line, and after each LINE's words a line "<done>".
# (bash has no way to read a line without running its expansions; a wrong
# quote there runs what the line holds, in the current folder.)
#
# The shell runs on a pseudo-terminal with no start-up file of the user's,
# and every step waits for it to say it is ready: input goes only to a line
# editor that has drawn its prompt, and the words are read once a key bound
# after Tab has written them out. Every wait has a deadline that fails with
# what the terminal showed so far.
driver=tab_complete
source ${0:A:h}/pty.zsh
shell=$1 script=${2:A}
shift 2

# The prompt and the end of a dump are computed, so that no echo of typed
# input can look like them.
words=${(q)work}/words
case $shell in
  (bash)
    cat > $work/bashrc <<SETUP
HISTFILE=
PS1='<ready-\$((6 * 7))> '
bind 'set bell-style none'
source ${(q)script}
tab_dump() {
  local -a read=()
  eval "read=(\$READLINE_LINE)" 2>/dev/null || read=("<not read: \$READLINE_LINE>")
  printf '%s\n' "\${read[@]}" > $words
  READLINE_LINE= READLINE_POINT=0
  printf '<dumped-%s>' \$((6 * 7))
}
bind -x '"\C-x": tab_dump'
SETUP
    command="bash --noprofile --rcfile ${(q)work}/bashrc -i" ;;
  (zsh)
    print -r -- 'setopt no_global_rcs' > $work/.zshenv
    cat > $work/.zshrc <<SETUP
bindkey -e
unsetopt auto_list list_beep
autoload -Uz compinit
compinit -u -D
source ${(q)script}
tab-dump() {
  print -rl -- "\${(@Q)\${(z)BUFFER}}" > $words
  BUFFER=
  print -rn -- "<dumped-\$((6 * 7))>"
}
zle -N tab-dump
bindkey '^X' tab-dump
PS1='<ready-\$((6 * 7))> '
setopt prompt_subst
SETUP
    command="ZDOTDIR=${(q)work} zsh -i" ;;
  (fish)
    mkdir $work/home
    cat > $work/config.fish <<SETUP
set -g fish_complete_path
source ${(q)script}
function tab_dump
    commandline -o > $words
    commandline ''
    printf '<dumped-%s>' (math 6 '*' 7)
end
bind \cx tab_dump
function fish_prompt
    printf '<ready-%s> ' (math 6 '*' 7)
end
function fish_greeting
end
SETUP
    command="XDG_CONFIG_HOME=${(q)work}/home XDG_DATA_HOME=${(q)work}/home fish --no-config -i -C 'source ${(q)work}/config.fish'" ;;
  (*)
    print -u2 -r -- "tab_complete: no shell ${(q+)shell}"
    exit 1 ;;
esac

pty_start "TERM=dumb $command"

await '<ready-42> ' prompt
for line; do
  : > $work/words
  pty_type "$line"$'\t\C-x'
  await '<dumped-42>' "words after ${(q+)line}"
  cat $work/words
  print -r -- '<done>'
done
