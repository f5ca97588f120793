# bash completion for meridox(1): the options, their values, ttys and capture files.
_meridox() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  case "$prev" in
    -b|--baud)
      COMPREPLY=($(compgen -W "300 1200 2400 4800 9600 19200 38400 57600 115200 230400 460800 921600" -- "$cur"))
      return ;;
    -p|--parity)
      COMPREPLY=($(compgen -W "N E O M S" -- "$cur"))
      return ;;
    -d|--databits)
      COMPREPLY=($(compgen -W "5 6 7 8" -- "$cur"))
      return ;;
    -s|--stopbits)
      COMPREPLY=($(compgen -W "1 2" -- "$cur"))
      return ;;
    -l|--line)
      COMPREPLY=($(compgen -W "115200,N,8,1 9600,N,8,1 2400,E,7,1 300,E,7,1" -- "$cur"))
      return ;;
    -c|--capture)
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
    --dial)
      COMPREPLY=($(compgen -W "$(seq 1 60)" -- "$cur"))
      return ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "-b --baud -p --parity -d --databits -s --stopbits -l --line
      -c --capture --dial --ansi --utf8 --no-zmodem-start -h --help -V --version" -- "$cur"))
    return
  fi
  # Serial devices first, then any path.
  local ttys
  ttys=$(compgen -G "/dev/ttyUSB*"; compgen -G "/dev/ttyACM*"; compgen -G "/dev/ttyS*";
         compgen -G "/dev/serial/by-id/*")
  if [[ -z "$cur" ]]; then
    COMPREPLY=($ttys)
  else
    COMPREPLY=($(compgen -W "$ttys" -- "$cur") $(compgen -f -- "$cur"))
  fi
}
complete -F _meridox meridox
