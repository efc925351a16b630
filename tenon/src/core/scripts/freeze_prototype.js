// Freezes Object.prototype before the page's own scripts run, when the application asks for it.
Object.freeze(Object.prototype);
