-- The units of measure the system delivers are the same in every company: "lock_row" refuses to
-- lock them (a company's own unit locks as any row does; unlocking is never refused).
CREATE TRIGGER srv_row_lock_system_units BEFORE INSERT ON srv_row_lock
  WHEN NEW.id_sys_option = 25500 AND (NEW.id_row >> 32) = 2
BEGIN
  SELECT RAISE(ABORT, 'REFUSED: Jednostek miary dostarczonych z systemem nie można blokować.');
END;
