// Does nothing: ThreadSanitizer's runtime either starts or refuses the memory
// layout that this machine gives it (see launcher.sh).
int main() { return 0; }
