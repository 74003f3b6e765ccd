/* A stand-in for a program the updater starts at its end (the company launcher): ends at once. */
int main(void) {
    return 0;
}
