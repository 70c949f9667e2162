// A device-link library that lacks the predicted-value export.

extern "C" __attribute__((visibility("default"))) int CheckConnect(void)
{
    return 0;
}
