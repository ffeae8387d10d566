// Least stand-ins for IOP devices that are not built yet; each owner deletes
// its entries when the real one lands.
