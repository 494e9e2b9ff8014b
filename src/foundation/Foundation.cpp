// The foundation library: JSON model, helpers, registries, settings, log.
