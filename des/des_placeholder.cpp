// Placeholder until the DES cipher lands.
