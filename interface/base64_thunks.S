// Entry thunks of the two Base64 exports. The caller passes the address of
// its state record in EAX and the other arguments on the stack (stdcall).
// The thunks are written here, not in C++, so that nothing can touch EAX
// before it is read. Each rebuilds the argument list of the cdecl core
// operation, calls it, and removes the caller's 12 or 16 bytes on return.
// EBX, ESI, EDI and EBP are left to the core operation, which keeps them.

    .intel_syntax noprefix
    .text

// int32_t ZRK_Encode64(src, len, dst), EAX = Base64EncodeState*
// -> Base64Encode(src, len, dst, state)
    .globl _ZRK_Encode64
    .def _ZRK_Encode64; .scl 2; .type 32; .endef
    .p2align 4
_ZRK_Encode64:
    push eax                    // state
    push dword ptr [esp + 16]   // dst
    push dword ptr [esp + 16]   // len
    push dword ptr [esp + 16]   // src
    call _Base64Encode
    add esp, 16
    ret 12

// int32_t ZRK_Decode64(src, len, dst, errors), EAX = Base64DecodeState*
// -> Base64Decode(src, len, dst, state, errors)
    .globl _ZRK_Decode64
    .def _ZRK_Decode64; .scl 2; .type 32; .endef
    .p2align 4
_ZRK_Decode64:
    push dword ptr [esp + 16]   // errors
    push eax                    // state
    push dword ptr [esp + 20]   // dst
    push dword ptr [esp + 20]   // len
    push dword ptr [esp + 20]   // src
    call _Base64Decode
    add esp, 20
    ret 16
