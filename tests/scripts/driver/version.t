# The banner and usage texts, shown by -v and by a bare wick on a terminal.
# Catches a changed banner or usage text, and standard input not taken for the script.
=== version switch
--- args
-v
--- stdout

This is wick, version 4.0

$RCSfile: wick,v $$Revision: 4.0.1.8 $$Date: 1993/02/05 19:39:30 $
Patch level: 36

Usage: wick [-acdnpsSvw] [-Dnumber] [-i[extension]] [-Idirectory]
            [-e "command"] [-x[directory]] [filename] [arguments]

  -a  autosplit mode with -n or -p
  -c  syntaxcheck only
  -d  run scripts under debugger
  -n  assume 'while (<>) { ...script... }' loop arround your script
  -p  assume loop like -n but print line also like sed
  -s  enable some switch parsing for switches after script name
  -S  look for the script using PATH environment variable
  -v  print version number and patchlevel of wick
  -w  turn warnings on for compilation of your script

  -Dnumber        set debugging flags
  -i[extension]   edit <> files in place (make backup if extension supplied)
  -Idirectory     specify include directory in conjunction with -P
  -e command      one line of script, multiple -e options are allowed
                  [filename] can be ommitted, when -e is used
  -x[directory]   strip off text before #!wick line and perhaps cd to directory
=== version after other switches
--- args
-wnv
--- stdout

This is wick, version 4.0

$RCSfile: wick,v $$Revision: 4.0.1.8 $$Date: 1993/02/05 19:39:30 $
Patch level: 36

Usage: wick [-acdnpsSvw] [-Dnumber] [-i[extension]] [-Idirectory]
            [-e "command"] [-x[directory]] [filename] [arguments]

  -a  autosplit mode with -n or -p
  -c  syntaxcheck only
  -d  run scripts under debugger
  -n  assume 'while (<>) { ...script... }' loop arround your script
  -p  assume loop like -n but print line also like sed
  -s  enable some switch parsing for switches after script name
  -S  look for the script using PATH environment variable
  -v  print version number and patchlevel of wick
  -w  turn warnings on for compilation of your script

  -Dnumber        set debugging flags
  -i[extension]   edit <> files in place (make backup if extension supplied)
  -Idirectory     specify include directory in conjunction with -P
  -e command      one line of script, multiple -e options are allowed
                  [filename] can be ommitted, when -e is used
  -x[directory]   strip off text before #!wick line and perhaps cd to directory
=== no arguments on a terminal
--- args

--- tty
--- stdout

This is wick, version 4.0

$RCSfile: wick,v $$Revision: 4.0.1.8 $$Date: 1993/02/05 19:39:30 $
Patch level: 36

Usage: wick [-acdnpsSvw] [-Dnumber] [-i[extension]] [-Idirectory]
            [-e "command"] [-x[directory]] [filename] [arguments]

  -a  autosplit mode with -n or -p
  -c  syntaxcheck only
  -d  run scripts under debugger
  -n  assume 'while (<>) { ...script... }' loop arround your script
  -p  assume loop like -n but print line also like sed
  -s  enable some switch parsing for switches after script name
  -S  look for the script using PATH environment variable
  -v  print version number and patchlevel of wick
  -w  turn warnings on for compilation of your script

  -Dnumber        set debugging flags
  -i[extension]   edit <> files in place (make backup if extension supplied)
  -Idirectory     specify include directory in conjunction with -P
  -e command      one line of script, multiple -e options are allowed
                  [filename] can be ommitted, when -e is used
  -x[directory]   strip off text before #!wick line and perhaps cd to directory

=== script read from standard input
# Without a script name and with input redirected, the script comes from standard input;
# the file Symbol and $0 are "-".
--- args
--- stdin
print "$0\n";
--- stdout
-
--- status
0

=== lone dash names standard input
--- args
- one two
--- stdin
print "@ARGV\n";
--- stdout
one two
