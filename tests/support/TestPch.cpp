// The owner of the precompiled headers that every test program reuses (see CMakeLists.txt).
// Built, never run.
int main()
{
    return 0;
}
