# The operations this host does not offer: each ends the script with its fixed message,
# which an eval catches, and only after its operands have been evaluated.

=== every unavailable operation and its message
# One row per operation; a missing row, a wrong text or an operation that quietly returns
# shows as a changed line.
--- file data.txt
x
--- script
$w = "word"; $s = "ab";
@cases = (
    'alarm(1)', 'fork', 'wait', 'waitpid(1, 0)', 'chown(0, 0, "f")', 'kill(0, $$)',
    'umask(022)', 'link("a", "b")', 'symlink("a", "b")', 'getppid', 'chroot("/")',
    'getlogin', 'pipe(R, W)', 'getpgrp(0)', 'setpgrp(0, 0)', 'getpriority(0, 0)',
    'setpriority(0, 0, 1)', 'flock(STDOUT, 2)', 'crypt($w, $s)',
    'msgget(1, 2)', 'shmget(1, 2, 3)', 'semget(1, 2, 3)', 'msgctl(1, 2, 3)',
    'shmctl(1, 2, 3)', 'semctl(1, 2, 3, 4)', 'msgsnd(1, 2, 3)', 'msgrcv(1, 2, 3, 4, 5)',
    'semop(1, 2)', 'shmread(1, 2, 3, 4)', 'shmwrite(1, 2, 3, 4)',
    'socket(S, 1, 2, 3)', 'bind(S, "a")', 'connect(S, "a")', 'listen(S, 5)',
    'accept(N, S)', 'gethostbyname("h")', 'gethostbyaddr("a", 2)', 'gethostent',
    'getnetbyname("n")', 'getnetbyaddr("a", 2)', 'getnetent', 'getprotobyname("tcp")',
    'getprotobynumber(6)', 'getprotoent', 'getservbyname("s", "tcp")',
    'getservbyport(80, "tcp")', 'getservent', 'sethostent(1)', 'setnetent(1)',
    'setprotoent(1)', 'setservent(1)', 'endhostent', 'endnetent', 'endprotoent',
    'endservent', 'socketpair(A, B, 1, 2, 3)', 'shutdown(S, 2)', 'getsockopt(S, 1, 2)',
    'setsockopt(S, 1, 2, 3)', 'getsockname(S)', 'getpeername(S)',
    'open(F, "<data.txt"); recv(F, $b, 1, 0)', 'open(F, "<data.txt"); send(F, "x", 0)',
    'select($r, $w, $e, 0)',
    'getpwnam("root")', 'getpwuid(0)', 'getpwent', 'setpwent', 'endpwent',
    'getgrnam("root")', 'getgrgid(0)', 'getgrent', 'setgrent', 'endgrent',
    'syscall(1)',
);
for $case (@cases) {
    $@ = '';
    eval $case;
    print "$case: $@";
}
--- stdout
alarm(1): Unsupported function alarm at (eval) line 1.
fork: Unsupported function fork at (eval) line 1.
wait: Unsupported function wait at (eval) line 1.
waitpid(1, 0): Unsupported function wait at (eval) line 1.
chown(0, 0, "f"): Unsupported function chown at (eval) line 1.
kill(0, $$): Unsupported function kill at (eval) line 1.
umask(022): Unsupported function umask at (eval) line 1.
link("a", "b"): Unsupported function link at (eval) line 1.
symlink("a", "b"): Unsupported function symlink at (eval) line 1.
getppid: Unsupported function getppid at (eval) line 1.
chroot("/"): Unsupported function chroot at (eval) line 1.
getlogin: Unsupported function getlogin at (eval) line 1.
pipe(R, W): Unsupported function pipe at (eval) line 1.
getpgrp(0): The getpgrp() function is unimplemented on this machine at (eval) line 1.
setpgrp(0, 0): The setpgrp() function is unimplemented on this machine at (eval) line 1.
getpriority(0, 0): The getpriority() function is unimplemented on this machine at (eval) line 1.
setpriority(0, 0, 1): The setpriority() function is unimplemented on this machine at (eval) line 1.
flock(STDOUT, 2): The flock() function is unimplemented on this machine at (eval) line 1.
crypt($w, $s): The crypt() function is unimplemented due to excessive paranoia. at (eval) line 1.
msgget(1, 2): System V IPC is not implemented on this machine at (eval) line 1.
shmget(1, 2, 3): System V IPC is not implemented on this machine at (eval) line 1.
semget(1, 2, 3): System V IPC is not implemented on this machine at (eval) line 1.
msgctl(1, 2, 3): System V IPC is not implemented on this machine at (eval) line 1.
shmctl(1, 2, 3): System V IPC is not implemented on this machine at (eval) line 1.
semctl(1, 2, 3, 4): System V IPC is not implemented on this machine at (eval) line 1.
msgsnd(1, 2, 3): System V IPC is not implemented on this machine at (eval) line 1.
msgrcv(1, 2, 3, 4, 5): System V IPC is not implemented on this machine at (eval) line 1.
semop(1, 2): System V IPC is not implemented on this machine at (eval) line 1.
shmread(1, 2, 3, 4): System V IPC is not implemented on this machine at (eval) line 1.
shmwrite(1, 2, 3, 4): System V IPC is not implemented on this machine at (eval) line 1.
socket(S, 1, 2, 3): Unsupported socket function at (eval) line 1.
bind(S, "a"): Unsupported socket function at (eval) line 1.
connect(S, "a"): Unsupported socket function at (eval) line 1.
listen(S, 5): Unsupported socket function at (eval) line 1.
accept(N, S): Unsupported socket function at (eval) line 1.
gethostbyname("h"): Unsupported socket function at (eval) line 1.
gethostbyaddr("a", 2): Unsupported socket function at (eval) line 1.
gethostent: Unsupported socket function at (eval) line 1.
getnetbyname("n"): Unsupported socket function at (eval) line 1.
getnetbyaddr("a", 2): Unsupported socket function at (eval) line 1.
getnetent: Unsupported socket function at (eval) line 1.
getprotobyname("tcp"): Unsupported socket function at (eval) line 1.
getprotobynumber(6): Unsupported socket function at (eval) line 1.
getprotoent: Unsupported socket function at (eval) line 1.
getservbyname("s", "tcp"): Unsupported socket function at (eval) line 1.
getservbyport(80, "tcp"): Unsupported socket function at (eval) line 1.
getservent: Unsupported socket function at (eval) line 1.
sethostent(1): Unsupported socket function at (eval) line 1.
setnetent(1): Unsupported socket function at (eval) line 1.
setprotoent(1): Unsupported socket function at (eval) line 1.
setservent(1): Unsupported socket function at (eval) line 1.
endhostent: Unsupported socket function at (eval) line 1.
endnetent: Unsupported socket function at (eval) line 1.
endprotoent: Unsupported socket function at (eval) line 1.
endservent: Unsupported socket function at (eval) line 1.
socketpair(A, B, 1, 2, 3): Unsupported socket function at (eval) line 1.
shutdown(S, 2): Unsupported socket function at (eval) line 1.
getsockopt(S, 1, 2): Unsupported socket function at (eval) line 1.
setsockopt(S, 1, 2, 3): Unsupported socket function at (eval) line 1.
getsockname(S): Unsupported socket function at (eval) line 1.
getpeername(S): Unsupported socket function at (eval) line 1.
open(F, "<data.txt"); recv(F, $b, 1, 0): Unsupported socket function at (eval) line 1.
open(F, "<data.txt"); send(F, "x", 0): Unsupported socket function at (eval) line 1.
select($r, $w, $e, 0): select not implemented at (eval) line 1.
getpwnam("root"): Unsupported password function at (eval) line 1.
getpwuid(0): Unsupported password function at (eval) line 1.
getpwent: Unsupported password function at (eval) line 1.
setpwent: Unsupported password function at (eval) line 1.
endpwent: Unsupported password function at (eval) line 1.
getgrnam("root"): Unsupported group function at (eval) line 1.
getgrgid(0): Unsupported group function at (eval) line 1.
getgrent: Unsupported group function at (eval) line 1.
setgrent: Unsupported group function at (eval) line 1.
endgrent: Unsupported group function at (eval) line 1.
syscall(1): syscall() unimplemented at (eval) line 1.

=== the operands are evaluated before the message
# A message raised before the operand loop would skip the calls' output.
--- script
sub note { print "operand $_[0]\n"; $_[0]; }
eval { chown(&note(1), &note(2), "f"); };
print $@;
eval { setpriority(&note(3), 0, &note(4)); };
print $@;
eval { syscall(&note(5)); };
print $@;
--- stdout
operand 1
operand 2
Unsupported function chown at script.wk line 2.
operand 3
operand 4
The setpriority() function is unimplemented on this machine at script.wk line 4.
operand 5
syscall() unimplemented at script.wk line 6.

=== outside an eval the message ends the script
--- script
print "before\n";
$pid = fork;
print "not reached\n";
--- stdout
before
--- stderr
Unsupported function fork at script.wk line 2.
--- status
255

=== crypt of two constants is refused when the script is compiled
--- script
print "not run\n";
$x = crypt("word", "ab");
--- stderr re
The crypt\(\) function is unimplemented due to excessive paranoia\. in file script\.wk at line 2.*
--- status
255
